// aseinfo's summary of a load by the exact reader.
#include "summary.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// UTF-16 text without its byte-order mark: every other byte of ASCII text is
// NUL. The exact reader does not decode it, so it finds no keyword at all.
bool looks_like_utf16_without_bom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    const size_t n = static_cast<size_t>(in.gcount());
    if (n < 4) return false;
    const unsigned char b0 = head[0], b1 = head[1];
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return false;
    size_t nul[2] = {0, 0};
    for (size_t i = 0; i + 1 < n; i += 2) {
        nul[0] += head[i] == '\0';
        nul[1] += head[i + 1] == '\0';
    }
    // Most pairs with a NUL on one side, almost none on the other.
    const size_t pairs = n / 2;
    return (nul[0] * 4 >= pairs * 3 && nul[1] * 8 < pairs) || (nul[1] * 4 >= pairs * 3 && nul[0] * 8 < pairs);
}

}  // namespace

void InspectedModel::summary() {
    std::cout << "\n== aseinfo summary\n";
    std::cout << "Vertices: " << next_vertex << "\n";
    std::cout << "Faces: " << next_face << "\n";
    std::cout << "Texture vertices: " << next_tvertex << "\n";
    std::cout << "Texture faces: " << next_tface << "\n";
    std::cout << "Materials: " << next_material << "\n";
    bounding_box();
    std::cout << "Texture coordinates: " << (get_has_texture() ? "yes" : "no") << "\n";
    Material m0 = materials[0];
    std::cout << "Material 0: name \"" << m0.name << "\", bitmap \"" << m0.bitmap << "\"\n";

    int warnings = 0;
    auto warn = [&warnings](const std::string& text) {
        std::cout << "Warning: " << text << "\n";
        ++warnings;
    };

    int bad_corners = 0;
    for (const auto& entry : faces) bad_corners += outside(entry.second.a, entry.second.b, entry.second.c, next_vertex);
    if (bad_corners > 0) warn(plural(bad_corners, "face corner") + (bad_corners == 1 ? " names" : " name") + " no vertex");

    int bad_tcorners = 0;
    for (const auto& entry : tfaces)
        bad_tcorners += outside(entry.second.a, entry.second.b, entry.second.c, next_tvertex);
    if (bad_tcorners > 0) warn(plural(bad_tcorners, "texture face corner") + (bad_tcorners == 1 ? " names" : " name") +
             " no texture vertex");

    if (num_faces != next_face)
        warn("the file declares " + plural(num_faces, "face") + " but holds " + std::to_string(next_face));
    if (num_vertex != next_vertex)
        warn("the file declares " + plural(num_vertex, "vertex", "vertices") + " but holds " +
             std::to_string(next_vertex));
    if (num_tvertex != next_tvertex)
        warn("the file declares " + plural(num_tvertex, "texture vertex", "texture vertices") + " but holds " +
             std::to_string(next_tvertex));
    if (material_ref < 0 || material_ref >= next_material)
        warn("*MATERIAL_REF " + std::to_string(material_ref) +
             " names no material read; texture coordinates are left unscaled");
    if (m0.bitmap.empty()) warn("material 0 names no bitmap, so the viewer has no texture to load");
    // Only as statue.ase: named on the command line, the whole scene is drawn.
    if (num_objects > 1)
        warn("the viewer shows only the first of " + std::to_string(num_objects) +
             " objects as statue.ase; `aseviewer FILE` shows them all");
    // An empty file, binary garbage or unmarked UTF-16 loads without a single
    // count going wrong: say that there is nothing to show.
    if (num_objects == 0 && next_face == 0) {
        if (looks_like_utf16_without_bom(path_))
            warn("no object or face found: the file looks like UTF-16 without a byte-order mark; save it as 8-bit "
                 "text or as UTF-16 with its byte-order mark");
        else
            warn("no object or face found, so the viewer has nothing to show");
    }

    // Without framing the viewer shows the model in its own units, 15 units away.
    const Bounds box = vertex_bounds();
    std::ostringstream radius;
    radius << box.radius();
    switch (default_view(box)) {
        case DefaultView::TooLarge:
            warn("the model's bounding sphere (radius " + radius.str() +
                 ") leaves the default view at distance 15; `aseviewer " + path_ + "` frames it");
            break;
        case DefaultView::TooSmall:
            warn("the model's bounding sphere (radius " + radius.str() +
                 ") is a few pixels across in the default view; `aseviewer " + path_ + "` frames it");
            break;
        default:
            break;
    }

    if (warnings == 0) std::cout << "No problems found\n";
}

Bounds InspectedModel::vertex_bounds() {
    Bounds b;
    for (int k = 0; k < next_vertex; ++k) {
        const Vertex v = get_vertex(k);
        b.add(Point3{v.x, v.y, v.z});
    }
    return b;
}

int InspectedModel::outside(int a, int b, int c, int count) {
    auto off = [count](int k) { return (k < 0 || k >= count) ? 1 : 0; };
    return off(a) + off(b) + off(c);
}

std::string InspectedModel::plural(int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : (many.empty() ? one + "s" : many));
}

void InspectedModel::bounding_box() {
    if (next_vertex == 0) {
        std::cout << "Bounding box: none, no vertices\n";
        return;
    }
    Vertex lo = vertices[0], hi = lo;
    for (auto it = vertices.lower_bound(0); it != vertices.end() && it->first < next_vertex; ++it) {
        const Vertex& v = it->second;
        lo = Vertex{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = Vertex{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // + 0.0f shows the -0 that the axis swap makes of a zero as 0.
    std::cout << "Bounding box: (" << lo.x + 0.0f << ", " << lo.y + 0.0f << ", " << lo.z + 0.0f << ") to ("
              << hi.x + 0.0f << ", " << hi.y + 0.0f << ", " << hi.z + 0.0f << ")\n";
}
