// The viewer: opens the window, loads statue.ase (or the model named on the
// command line) and its texture, and turns the model until Escape or the
// window's close request, or draws one frame into a PNG file.
#include "main.h"

#include <GL/glu.h>
#include "SDL_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framing.h"
#include "options.h"
#include "picture.h"
#include "sceneView.h"

float lpos[4] = {0.0f, 0.0f, -10.0f, 1.0f};
float ldif[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float lamb[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float lspe[4] = {1.0f, 1.0f, 1.0f, 1.0f};
bool has_light = true;
int MODE_RENDU = 0;
SDL_Surface* surface = nullptr;
aseObject* laseobject = nullptr;
GLuint lasetexture = 0;
SDL_Surface* sdlasetexture = nullptr;

// Exit statuses besides 0: no window, bad arguments or a model that cannot
// be opened; a picture that could not be written.
static const int kNoWindow = 2;
static const int kBadStart = 2;
static const int kNoPicture = 3;

// ---- window and projection -----------------------------------------------

SDL_Surface* InitSDL() { return InitSDL(800, 600); }

SDL_Surface* InitSDL(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cout << "Couldn't INIT VIDEO\n";
        SDL_Quit();
    }
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr) {
        std::cout << "Couldn't get VideoInfo\n";
        SDL_Quit();
    }
    SDL_Surface* s = nullptr;
    // No video info means no video device: SDL 1.2 dereferences the missing
    // device in SDL_GL_SetAttribute, so go straight to the surface failure.
    if (info != nullptr) {
        Uint32 flags = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWPALETTE;
        if (info->blit_hw) flags |= SDL_HWACCEL;
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        s = SDL_SetVideoMode(width, height, 24, flags);
    }
    if (s == nullptr) {
        std::cout << "Couldn't init surface\n";
        SDL_Quit();
    }
    return s;
}

void redimensionner(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    // Multiplies the current projection: called once, while it is the identity.
    gluPerspective(45.0, aspect, 0.1f, 1000.0);
    glMatrixMode(GL_MODELVIEW);
}

void ViewPerspective() { ViewPerspective(800, 600); }

void ViewPerspective(int width, int height) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, 0.1f, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ViewOrtho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 600, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---- mesh drawing --------------------------------------------------------

void drawGL_ase(int mode) {
    Object& mesh = *laseobject;
    const int n = mesh.get_nb_faces();
    auto cursor = mesh.faces.begin();

    if (has_light) glEnable(GL_LIGHTING);

    bool draws = true;
    switch (mode) {
        case 0:
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, lasetexture);
            glBegin(GL_TRIANGLES);
            break;
        case 1:
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_LINES);
            break;
        case 2:
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_TRIANGLES);
            break;
        default:
            draws = false;
    }

    if (draws) {
        for (int i = 0; i < n; ++i, ++cursor) {
            // Everything by value: a lookup of a missing key adds a record and
            // may move its table's storage, so no reference into a table is
            // kept across another lookup.
            const Face f = cursor->second;
            const Vertex p[3] = {mesh.get_vertex(f.a), mesh.get_vertex(f.b), mesh.get_vertex(f.c)};
            TVertex t[3] = {};
            if (mode == 0) {
                t[0] = mesh.get_tvertex(f.a);
                t[1] = mesh.get_tvertex(f.b);
                t[2] = mesh.get_tvertex(f.c);
            }
            const NVertex nv[3] = {mesh.get_nvertex(f.a), mesh.get_nvertex(f.b), mesh.get_nvertex(f.c)};

            // Wireframe sends each edge as its own segment: a-b, b-c, c-a.
            static const int kTriangle[] = {0, 1, 2};
            static const int kEdges[] = {0, 1, 1, 2, 2, 0};
            const int* corners = mode == 1 ? kEdges : kTriangle;
            const int count = mode == 1 ? 6 : 3;
            for (int k = 0; k < count; ++k) {
                const int c = corners[k];
                glNormal3f(nv[c].x, nv[c].y, nv[c].z);
                if (mode == 0) glTexCoord2f(t[c].u, t[c].v);
                glVertex3f(p[c].x, p[c].y, p[c].z);
            }
        }
        glEnd();
        if (mode == 0) glDisable(GL_TEXTURE_2D);
    }

    if (has_light) glDisable(GL_LIGHTING);
}

void drawGL_Repere() {
    glPushMatrix();
    glBegin(GL_LINES);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    glEnd();
    glPopMatrix();
}

// ---- texture -------------------------------------------------------------

namespace {

// Masks of 3 bytes a pixel in red, green, blue order, as SDL reads a pixel.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
const Uint32 kRmask = 0x0000FF, kGmask = 0x00FF00, kBmask = 0xFF0000;
const Uint8 kRshift = 0, kBshift = 16;
#else
const Uint32 kRmask = 0xFF0000, kGmask = 0x00FF00, kBmask = 0x0000FF;
const Uint8 kRshift = 16, kBshift = 0;
#endif

// True when OpenGL can read the pixels as GL_RGB rows on its default 4-byte
// alignment.
bool is_packed_rgb(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BitsPerPixel == 24 && f->BytesPerPixel == 3 && f->palette == nullptr && f->Rmask == kRmask &&
           f->Gmask == kGmask && f->Bmask == kBmask && s->pitch == ((s->w * 3 + 3) & ~3);
}

// A 24-bit red-green-blue copy of any surface SDL_image decodes (palette,
// 16-bit, 32-bit with alpha, blue-green-red BMP), or null.
SDL_Surface* to_packed_rgb(SDL_Surface* s) {
    SDL_PixelFormat rgb = {};
    rgb.BitsPerPixel = 24;
    rgb.BytesPerPixel = 3;
    rgb.Rmask = kRmask;
    rgb.Gmask = kGmask;
    rgb.Bmask = kBmask;
    rgb.Rshift = kRshift;
    rgb.Gshift = 8;
    rgb.Bshift = kBshift;
    rgb.alpha = 255;
    return SDL_ConvertSurface(s, &rgb, SDL_SWSURFACE);
}

}  // namespace

std::string texture_path(const std::string& model_path, const std::string& bitmap) {
    // Exporters write Windows paths (maps\stone.bmp); take them as paths here.
    std::string name = bitmap;
    for (char& ch : name)
        if (ch == '\\') ch = '/';
    if (model_path.empty()) return "./media/" + name;

    const size_t slash = model_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : model_path.substr(0, slash + (slash == 0));
    const std::string dir = folder == "/" ? "" : folder;
    const std::string in_media = dir + "/media/" + name;
    const std::string beside = dir + "/" + name;
    struct stat st;
    if (stat(in_media.c_str(), &st) != 0 && stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return beside;
    return in_media;
}

void InitTexture(Material material) { LoadTexture(texture_path("", material.bitmap)); }

void LoadTexture(const std::string& path) {
    const GLuint name = load_texture(path);
    // No image: lasetexture stays 0, an empty texture, so mode 0 draws untextured.
    if (name != 0) lasetexture = name;
}

GLuint load_texture(const std::string& path) {
    std::cout << "Texture file: " << path << "\n";

    sdlasetexture = IMG_Load(path.c_str());
    if (sdlasetexture == nullptr) {
        std::cout << "Couldn't load texture " << path << ": " << IMG_GetError() << "\n\n";
        return 0;
    }

    SDL_Surface* pixels = sdlasetexture;
    if (!is_packed_rgb(sdlasetexture)) {
        pixels = to_packed_rgb(sdlasetexture);
        if (pixels == nullptr) {
            std::cout << "Couldn't convert texture " << path << " to RGB: " << SDL_GetError() << "\n\n";
            SDL_FreeSurface(sdlasetexture);
            sdlasetexture = nullptr;
            return 0;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, pixels->w, pixels->h, GL_RGB, GL_UNSIGNED_BYTE, pixels->pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (pixels != sdlasetexture) SDL_FreeSurface(pixels);
    SDL_FreeSurface(sdlasetexture);
    sdlasetexture = nullptr;
    std::cout << " OK\n\n";
    return name;
}

// ---- start-up and frame loop ---------------------------------------------

namespace {

// Why a model named on the command line cannot be read, or "" if it can.
std::string cannot_open(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    // The reader rewinds the file; a FIFO would also block the open below.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!std::ifstream(path)) return std::strerror(errno ? errno : EACCES);
    return "";
}

// What the drawing shows: the corners of the faces.
std::vector<Point3> drawn_points(Object& mesh) {
    std::vector<Point3> points;
    points.reserve(mesh.faces.size() * 3);
    for (const auto& entry : mesh.faces) {
        const Face& f = entry.second;
        for (int key : {f.a, f.b, f.c}) {
            const Vertex v = mesh.get_vertex(key);
            points.push_back(Point3{v.x, v.y, v.z});
        }
    }
    return points;
}

// Angles the user sets are kept in [0, 360), as the turn keeps them.
float wrap_degrees(float a) {
    if (a >= 0.0f && a < 360.0f) return a;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

// Mouse: degrees per pixel dragged; the wheel's step and the camera's range.
const float kDragDegrees = 0.5f;
const float kWheelStep = 1.1f;
const float kNearest = 1.5f;
const float kFarthest = 150.0f;

}  // namespace

int SDL_main(int argc, char** argv) {
    const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (parsed.status == ParsedOptions::Help) {
        std::cout << usage_text();
        return 0;
    }
    if (parsed.status == ParsedOptions::Error) {
        std::cerr << "aseviewer: " << parsed.error << "\n" << usage_text();
        return kBadStart;
    }
    const Options& opts = parsed.options;
    if (!opts.model.empty()) {
        const std::string why = cannot_open(opts.model);
        if (!why.empty()) {
            std::cerr << "aseviewer: cannot open " << opts.model << ": " << why << "\n";
            return kBadStart;
        }
    }

    // A model named on the command line is shown as a whole scene. Read
    // before the window, so that an --object the scene lacks stops the start
    // as any bad argument does.
    std::unique_ptr<SceneView> scene_view;
    int scene_objects = 0;
    if (!opts.model.empty()) {
        const Scene scene = read_scene(opts.model.c_str());
        scene_objects = static_cast<int>(scene.objects.size());
        if (opts.object > scene_objects) {
            std::cerr << "aseviewer: --object " << opts.object << ": " << opts.model << " holds "
                      << scene_objects << (scene_objects == 1 ? " object" : " objects") << "\n"
                      << usage_text();
            return kBadStart;
        }
        scene_view.reset(new SceneView);
        scene_view->mesh = build_scene_mesh(scene, opts.object - 1);
    }

    int running = 1;
    int frames = 0;
    // Read first, so the first frame-rate interval includes all of start-up.
    Uint32 reference = SDL_GetTicks();
    float fps = 0.0f;
    float angle = wrap_degrees(opts.angle);
    MODE_RENDU = opts.mode;
    has_light = opts.lit;
    // Turning by hand: the tilt about the horizontal axis, and the camera's distance.
    float pitch = 0.0f;
    float distance = 15.0f;
    bool dragging = false;
    bool paused = false;
    bool fit = false;
    bool framing_known = false;
    Framing framing;

    surface = InitSDL(opts.width, opts.height);
    if (surface == nullptr) return kNoWindow;  // no window, no OpenGL context

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    // Given while the model-view matrix is the identity: fixed in eye space.
    glLightfv(GL_LIGHT1, GL_DIFFUSE, ldif);
    glLightfv(GL_LIGHT1, GL_AMBIENT, lamb);
    glLightfv(GL_LIGHT1, GL_SPECULAR, lspe);
    glLightfv(GL_LIGHT1, GL_POSITION, lpos);
    glEnable(GL_LIGHT1);

    const std::string model_path = opts.model.empty() ? "./statue.ase" : opts.model;
    std::cout << "Filename: " << model_path << "\n";
    laseobject = new aseObject(model_path.c_str());

    std::cout << "** Textures loading\n";
    std::cout << "Nb Materials: " << laseobject->get_nb_materials() << "\n";
    std::cout << "HasTexture ? " << (laseobject->get_has_texture() ? "YES" : "NO") << "\n";
    Material material = laseobject->get_material(0);
    std::cout << "Material Name: " << material.name << "\n";

    LoadTexture(texture_path(opts.model, material.bitmap));
    if (scene_view) {
        const SceneMesh& mesh = scene_view->mesh;
        std::cout << "Scene: " << (opts.object > 0 ? 1 : scene_objects) << " of " << scene_objects << " objects, "
                  << mesh.corners() / 3 << " faces, " << mesh.slots.size() << " materials and colours\n";
        // The exact reader's texture counts as tried: each bitmap loads once.
        std::map<std::string, GLuint> tried = {{texture_path(opts.model, material.bitmap), lasetexture}};
        load_scene_textures(*scene_view, opts.model, tried);
    }
    redimensionner(opts.width, opts.height);
    // Texturing is on from start-up and only the textured mode switches it
    // off again: a run that starts in another mode must find it off.
    if (MODE_RENDU != 0) glDisable(GL_TEXTURE_2D);

    // Framing is worked out the first time it is wanted, so that a run
    // without it never looks at the mesh beyond what the drawing reads.
    auto set_fit = [&](bool on) {
        if (on && !framing_known) {
            framing = frame_points(scene_view ? scene_points(scene_view->mesh) : drawn_points(*laseobject),
                                   double(opts.width) / opts.height);
            framing_known = true;
        }
        if (on && !framing.ok) {
            std::cerr << "aseviewer: cannot frame " << model_path << ": " << framing.why << "; shown as it is\n";
            on = false;
        }
        fit = on;
    };
    if (opts.fit) set_fit(true);

    const bool picture = !opts.output.empty();
    while (running) {
        ++frames;

        SDL_Event event;
        while (!picture && SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN) {
                const SDLKey k = event.key.keysym.sym;
                if (k == SDLK_ESCAPE) running = 0;
                if (k == SDLK_r) ++MODE_RENDU;
                if (MODE_RENDU > 2) MODE_RENDU = 0;
                if (k == SDLK_l) has_light = !has_light;
                if (k == SDLK_f) set_fit(!fit);
                if (k == SDLK_SPACE) paused = !paused;
            } else if (event.type == SDL_QUIT) {
                running = 0;
            } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                if (event.button.button == SDL_BUTTON_LEFT) dragging = down;
                // Each notch moves the camera by the same share of its distance.
                if (down && event.button.button == SDL_BUTTON_WHEELUP)
                    distance = std::max(kNearest, distance / kWheelStep);
                if (down && event.button.button == SDL_BUTTON_WHEELDOWN)
                    distance = std::min(kFarthest, distance * kWheelStep);
            } else if (event.type == SDL_MOUSEMOTION && dragging) {
                angle = wrap_degrees(angle + kDragDegrees * event.motion.xrel);
                pitch = std::max(-90.0f, std::min(90.0f, pitch + kDragDegrees * event.motion.yrel));
            }
        }

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ViewPerspective(opts.width, opts.height);
        glEnable(GL_DEPTH_TEST);
        glTranslatef(0.0f, 0.0f, -distance);
        if (pitch != 0.0f) glRotatef(pitch, 1.0f, 0.0f, 0.0f);
        glRotatef(angle, 0.0f, 1.0f, 0.0f);
        if (fit) {
            glScalef(framing.scale, framing.scale, framing.scale);
            glTranslatef(-framing.centre.x, -framing.centre.y, -framing.centre.z);
        }
        // The turn waits while the model is held or paused.
        if (!dragging && !paused) {
            angle = angle + 0.5f;
            if (angle >= 360.0f) angle = 0.0f;
        }

        if (scene_view) {
            drawGL_scene(*scene_view, MODE_RENDU);
        } else {
            drawGL_ase(MODE_RENDU);
        }

        if (picture) break;

        if (SDL_GetTicks() - reference > 1000) {
            const float product = static_cast<float>(frames * 1000);
            const Uint32 elapsed = SDL_GetTicks() - reference;
            fps = static_cast<float>(static_cast<double>(product) / elapsed);
            frames = 0;
            reference = SDL_GetTicks();
            std::cout << fps << " fps\n";
        }

        SDL_GL_SwapBuffers();
    }

    int status = 0;
    if (picture) {
        // The frame is still in the back buffer. Rows come bottom up, each
        // padded to OpenGL's default pack alignment of 4 bytes.
        const int stride = (opts.width * 3 + 3) & ~3;
        std::vector<unsigned char> pixels(static_cast<size_t>(stride) * opts.height);
        glReadPixels(0, 0, opts.width, opts.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        std::string why;
        if (write_png(opts.output, opts.width, opts.height, pixels.data(), stride, &why)) {
            std::cout << "Picture: " << opts.output << " (" << opts.width << "x" << opts.height << ")\n";
        } else {
            std::cerr << "aseviewer: cannot write " << opts.output << ": " << why << "\n";
            status = kNoPicture;
        }
    }

    delete laseobject;
    SDL_Quit();
    return status;
}
