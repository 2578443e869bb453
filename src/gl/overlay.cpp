// The overlay's flat pass: a dark band, then each text as an image drawn at
// a raster position, blended over what is there.
#include "overlay.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

// Dark enough to read white text over a white model, light enough to see it.
const float kShade[4] = {0.0f, 0.0f, 0.0f, 0.65f};
const int kMargin = 4;

void shade(int x0, int y0, int x1, int y1) {
    glColor4f(kShade[0], kShade[1], kShade[2], kShade[3]);
    glBegin(GL_QUADS);
    glVertex3f(float(x0), float(y0), 0.0f);
    glVertex3f(float(x1), float(y0), 0.0f);
    glVertex3f(float(x1), float(y1), 0.0f);
    glVertex3f(float(x0), float(y1), 0.0f);
    glEnd();
}

// Where the packaged font is missing (another distribution, a font package
// left out), the face fontconfig offers for "monospace": the help panel's
// columns need a fixed advance. Empty when fontconfig has none.
std::string monospaced_font() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (wanted != nullptr) {
        FcPatternAddInteger(wanted, FC_SPACING, FC_MONO);
        FcPatternAddBool(wanted, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, wanted, &result);
        FcChar8* name = nullptr;
        if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch)
            file = reinterpret_cast<const char*>(name);
        if (found != nullptr) FcPatternDestroy(found);
        FcPatternDestroy(wanted);
    }
    FcConfigDestroy(config);
    return file;
}

}  // namespace

Overlay::~Overlay() {
    for (TTF_Font* font : {face_.font, small_.font})
        if (font != nullptr) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
}

bool Overlay::Face::open(const std::string& path, int points) {
    font = TTF_OpenFont(path.c_str(), points);
    if (font == nullptr) return false;
    line_height = TTF_FontLineSkip(font);
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics(font, 'M', &minx, &maxx, &miny, &maxy, &advance) != 0 || advance <= 0) advance = points;
    return true;
}

size_t Overlay::Face::columns(int width) const {
    if (font == nullptr || advance <= 0) return 0;
    return static_cast<size_t>(std::max(1, (width - 2 * kMargin) / advance));
}

bool Overlay::open(const std::string& path, int points, std::string* why) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (why) *why = TTF_GetError();
        return false;
    }
    std::string opened = path;
    if (!face_.open(path, points)) {
        const std::string packaged_why = TTF_GetError();
        opened = monospaced_font();
        if (opened.empty() || opened == path || !face_.open(opened, points)) {
            if (why)
                *why = packaged_why + (opened.empty() || opened == path
                                           ? "; fontconfig has no other monospaced face"
                                           : "; nor fontconfig's monospaced face " + opened + ": " + TTF_GetError());
            return false;
        }
    }
    path_ = opened;
    points_ = points;
    return true;
}

size_t Overlay::columns(int width) const { return face_.columns(width); }

const Overlay::Text& Overlay::text(const std::string& s, const Face& face) {
    const auto key = std::make_pair(face.font, s);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    // The fps changes every second: keep the cache from growing for ever.
    if (cache_.size() > 64) cache_.clear();
    Text& t = cache_[key];
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* image = s.empty() ? nullptr : TTF_RenderUTF8_Blended(face.font, s.c_str(), white);
    if (image == nullptr) return t;
    const SDL_PixelFormat* f = image->format;
    t.w = image->w;
    t.h = image->h;
    t.rgba.resize(size_t(t.w) * t.h * 4);
    if (f->BytesPerPixel == 4) {
        for (int y = 0; y < t.h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                                size_t(y) * image->pitch);
            unsigned char* out = &t.rgba[size_t(t.h - 1 - y) * t.w * 4];
            for (int x = 0; x < t.w; ++x) {
                const Uint32 v = row[x];
                out[4 * x + 0] = Uint8((v & f->Rmask) >> f->Rshift);
                out[4 * x + 1] = Uint8((v & f->Gmask) >> f->Gshift);
                out[4 * x + 2] = Uint8((v & f->Bmask) >> f->Bshift);
                out[4 * x + 3] = f->Amask ? Uint8((v & f->Amask) >> f->Ashift) : 255;
            }
        }
    }
    SDL_FreeSurface(image);
    return t;
}

void Overlay::begin(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Overlay::end() {
    // The scene's textured slots are modulated by the current colour.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void Overlay::draw_status(const std::string& line, int width, int height, const std::string& message) {
    if (face_.font == nullptr) return;
    begin(width, height);
    const int band = face_.line_height + 2 * kMargin;
    shade(0, 0, width, band);
    const Text& t = text(line, face_);
    if (t.w > 0) {
        glRasterPos2i(kMargin, kMargin);
        glDrawPixels(t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    }
    // A message on a band of its own above, as wide as it is: it never
    // pushes the counts and the frame out of the line.
    const Text& m = text(message, face_);
    if (m.w > 0 && band + m.h <= height) {
        shade(0, band, std::min(width, m.w + 2 * kMargin), band + face_.line_height + kMargin);
        glRasterPos2i(kMargin, band);
        glDrawPixels(m.w, m.h, GL_RGBA, GL_UNSIGNED_BYTE, m.rgba.data());
    }
    end();
}

void Overlay::draw_help(const std::function<std::vector<std::string>(size_t columns)>& lines_for, int width,
                        int height) {
    if (face_.font == nullptr) return;
    // The panel's margins take four characters; it stays clear of the status line.
    auto fitted = [&](const Face& face) { return lines_for(face.columns(width) > 4 ? face.columns(width) - 4 : 1); };
    const int room = height - face_.line_height - 2 * kMargin;
    const Face* face = &face_;
    std::vector<std::string> lines = fitted(face_);
    if (int(lines.size()) * face_.line_height + 4 * kMargin > room) {
        if (!tried_small_) {
            tried_small_ = true;
            small_.open(path_, points_ * 2 / 3);
        }
        if (small_.font != nullptr) {
            face = &small_;
            lines = fitted(small_);
        }
    }
    begin(width, height);
    int w = 0;
    for (const std::string& l : lines) w = std::max(w, text(l, *face).w);
    const int h = int(lines.size()) * face->line_height;
    // Centred, above the status line; a window too small for it shows its top.
    const int x0 = std::max(0, (width - w) / 2 - 2 * kMargin);
    const int top = std::min(height, (height + h) / 2 + 2 * kMargin);
    shade(x0, top - h - 4 * kMargin, x0 + w + 4 * kMargin, top);
    int y = top - 2 * kMargin;
    for (const std::string& l : lines) {
        y -= face->line_height;
        const Text& t = text(l, *face);
        if (t.w > 0 && y >= 0) {
            glRasterPos2i(x0 + 2 * kMargin, y);
            glDrawPixels(t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
        }
    }
    end();
}
