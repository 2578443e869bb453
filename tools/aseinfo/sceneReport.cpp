// aseinfo's scene report: per object its counts, material, bitmaps, smoothing
// groups and bounding box; the scene's box; the nodes that are not drawn; and
// one warning line for each trouble the scene reader met.
#include "sceneReport.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "aseScene.h"
#include "sceneMesh.h"

namespace {

// + 0.0f shows the -0 that the axis swap makes of a zero as 0.
void print_box(const char* label, const SceneBox& box) {
    std::cout << label;
    // With no vertex added the box has no bounds to show, so one line saying so replaces the
    // coordinates.
    if (box.empty) {
        std::cout << "none, no vertices\n";
        return;
    }
    std::cout << "(" << box.lo.x + 0.0f << ", " << box.lo.y + 0.0f << ", " << box.lo.z + 0.0f << ") to ("
              << box.hi.x + 0.0f << ", " << box.hi.y + 0.0f << ", " << box.hi.z + 0.0f << ")\n";
}

void print_material(const Scene& scene, const SceneObject& o) {
    std::cout << "  Material: ";
    // A negative reference means the object has no material: its wireframe colour stands in, and
    // the Bitmaps line is still written so every object shows the same lines.
    if (o.material_ref < 0) {
        std::cout << "none, wireframe colour " << o.wireframe[0] << " " << o.wireframe[1] << " " << o.wireframe[2]
                  << "\n  Bitmaps: none\n";
        return;
    }
    // Any reference from zero up is used as an index with no range check, so it must name a
    // material the scene holds.
    const SceneMaterial& m = scene.materials[o.material_ref];
    std::cout << o.material_ref << " \"" << m.name << "\"";
    // Sub-materials and bitmaps in the order the faces first use them.
    std::vector<int> subs;
    std::vector<std::string> bitmaps;
    for (const SceneFace& f : o.faces) {
        int sub = -1;
        // `sub` stays -1 unless `face_material` sets it, so only faces drawn with a sub-material
        // add to the list; `used` is read at once, so a material is expected back for every face.
        const SceneMaterial* used = face_material(scene, o, f, &sub);
        // The linear search drops repeats but keeps first use: faces using sub-materials 2, 0, 2
        // give "2, 0".
        if (sub >= 0 && std::find(subs.begin(), subs.end(), sub) == subs.end()) subs.push_back(sub);
        if (!used->bitmap.empty() && std::find(bitmaps.begin(), bitmaps.end(), used->bitmap) == bitmaps.end())
            bitmaps.push_back(used->bitmap);
    }
    if (!subs.empty()) {
        std::cout << ", sub-materials used:";
        for (size_t i = 0; i < subs.size(); ++i)
            std::cout << (i ? ", " : " ") << subs[i] << " \"" << m.submaterials[subs[i]].name << "\"";
    }
    std::cout << "\n  Bitmaps: ";
    if (bitmaps.empty()) std::cout << "none";
    for (size_t i = 0; i < bitmaps.size(); ++i) std::cout << (i ? ", " : "") << "\"" << bitmaps[i] << "\"";
    std::cout << "\n";
}

void print_nodes(const Scene& scene, const char* label, SceneNode::Kind kind) {
    std::cout << label;
    // `n` counts names written, so only the first goes without a comma and a kind with no nodes
    // prints "none".
    int n = 0;
    for (const SceneNode& node : scene.nodes)
        if (node.kind == kind) std::cout << (n++ ? ", " : "") << "\"" << node.name << "\"";
    std::cout << (n ? "\n" : "none\n");
}

}  // namespace

// The scene read here lives only for the report.
void print_scene_report(const char* path) { print_scene_report(read_scene(path)); }

void print_scene_report(const Scene& scene) {
    std::cout << "\n== aseinfo scene\n";
    std::cout << "Objects: " << scene.objects.size() << "\n";
    std::cout << "Materials: " << scene.materials.size() << "\n";
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const SceneObject& o = scene.objects[i];
        std::cout << "Object " << i + 1 << " \"" << o.name << "\"\n";
        std::cout << "  Vertices: " << o.vertices.size() << "\n";
        std::cout << "  Faces: " << o.faces.size() << "\n";
        std::cout << "  Texture vertices: " << o.tvertices.size() << "\n";
        std::cout << "  Texture faces: " << o.tfaces.size() << "\n";
        print_material(scene, o);
        unsigned groups = 0;
        // OR-ing every face's mask gives the set of groups in use; faces with masks 1 and 6 give
        // 7.
        for (const SceneFace& f : o.faces) groups |= f.smoothing;
        std::cout << "  Smoothing groups: ";
        if (groups == 0) std::cout << "none";
        for (int g = 1, n = 0; g <= 32; ++g)
            if (groups & (1u << (g - 1))) std::cout << (n++ ? ", " : "") << g;
        std::cout << "\n";
        print_box("  Bounding box: ", object_bounds(o));
    }
    // The scene box starts empty and grows over every object's vertices, so objects without
    // vertices leave it unchanged.
    SceneBox all;
    for (const SceneObject& o : scene.objects)
        for (const SceneVec3& p : o.vertices) all.add(p);
    print_box("Scene bounding box: ", all);
    print_nodes(scene, "Helpers: ", SceneNode::helper);
    print_nodes(scene, "Cameras: ", SceneNode::camera);
    print_nodes(scene, "Lights: ", SceneNode::light);
    print_nodes(scene, "Shapes: ", SceneNode::shape);
    // Warnings come out in the order the reader recorded them.
    for (const std::string& w : scene.warnings) std::cout << "Warning: " << w << "\n";
    if (scene.warnings.empty()) std::cout << "No scene problems found\n";
}
