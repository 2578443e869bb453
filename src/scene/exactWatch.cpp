// The exact reader's report facts, gathered in the scene reader's pass
// (exactFacts.h). The exact reader (src/classic/aseObject.cpp) scans the
// whole file's tokens for its counts, material 1's section from the first
// *MATERIAL token to the next, object 1 from the first *GEOMOBJECT token to
// the next for its counts and its first *MATERIAL_REF, then reads object
// 1's lists from their first record's keyword on, a declared count of
// records in file order. Each scan here follows one of those on the tokens
// as they come; the lists are taken from what the scene reader read.
#include <algorithm>
#include <cmath>

#include "aseSceneReader.h"

namespace scene_reader {

namespace {

// A whole token that the stream's >> reads to the same int on any path.
bool plain_int(std::string_view t, int& value) {
    const char* stop;
    int v;
    if (!ase_quick_int(t.data(), t.data() + t.size(), stop, v) || stop != t.data() + t.size()) return false;
    value = v;
    return true;
}

}  // namespace

void ExactWatch::token(std::string_view t) {
    if (after_tfaces_) {
        after_tfaces_ = false;
        tfaces_end_ = !t.empty() && (t[0] == '*' || is(t, "}"));
    }
    if (t.empty()) return;  // the end of the input: finish() looks at what is left waiting
    const bool keyword = t[0] == '*';

    // Material 1's section: its keywords and their values as >> reads them.
    if (section_ == Section::in) {
        if (material_floats_ > 0) {
            ExactFacts::MaterialLine& line = f_.material.back();
            const int k = line.keyword == kw_MATERIAL_DIFFUSE ? 3 - material_floats_ : 0;
            if (!ase_plain_float(t.data(), t.data() + t.size(), line.values[k]))
                decline("a value in material 1 that the exact reader reads otherwise");
            --material_floats_;
        } else if (material_text_) {
            f_.material.back().token.assign(t);
            material_text_ = false;
            if (is(t, "*MATERIAL")) section_ = Section::after;
        } else if (keyword) {
            const int k = ase_keyword(t);
            if (k == kw_MATERIAL) {
                section_ = Section::after;
            } else if (k == kw_MATERIAL_DIFFUSE || k == kw_UVW_U_TILING || k == kw_UVW_V_TILING || k == kw_BITMAP ||
                       k == kw_MATERIAL_NAME) {
                f_.material.emplace_back();
                f_.material.back().keyword = k;
                material_floats_ = k == kw_MATERIAL_DIFFUSE ? 3 : (k == kw_BITMAP || k == kw_MATERIAL_NAME) ? 0 : 1;
                material_text_ = material_floats_ == 0;
            }
        }
    }

    // Object 1: its last counts, its first *MATERIAL_REF.
    if (f_.geomobjects == 1) {
        if (count_) {
            if (!plain_int(t, *count_)) decline("a count of object 1 that the exact reader reads otherwise");
            count_ = nullptr;
        } else if (keyword) {
            if (is(t, "*MESH_NUMVERTEX"))
                count_ = &f_.declared_vertices;
            else if (is(t, "*MESH_NUMFACES"))
                count_ = &f_.declared_faces;
            else if (is(t, "*MESH_NUMTVERTEX"))
                count_ = &f_.declared_tvertices;
        }
        if (ref_next_) {
            if (!plain_int(t, f_.material_ref)) decline("the *MATERIAL_REF of object 1 is not a plain number");
            ref_next_ = false;
        } else if (keyword && !f_.has_material_ref && is(t, "*MATERIAL_REF")) {
            f_.has_material_ref = ref_next_ = true;
        }
        // Object 1's records come as plain lines, which the tokens never show.
        if (keyword && (is(t, "*MESH_VERTEX") || is(t, "*MESH_FACE") || is(t, "*MESH_TVERT") || is(t, "*MESH_TFACE")))
            decline("a record keyword of object 1 read as a token");
    }

    // The whole file's counts.
    if (!keyword) return;
    if (is(t, "*GEOMOBJECT")) {
        ++f_.geomobjects;
    } else if (is(t, "*MATERIAL")) {
        ++f_.materials;
        if (section_ == Section::before) section_ = Section::in;
    } else if (is(t, "*MESH_TFACE")) {
        ++f_.tfaces_in_file;
    }
}

void ExactWatch::first_object(const SceneObject& o) {
    f_.vertices = static_cast<int>(o.vertices.size());
    f_.faces = static_cast<int>(o.faces.size());
    f_.tvertices = static_cast<int>(o.tvertices.size());
    f_.tfaces = static_cast<int>(o.tfaces.size());
    // Every value finite: what >> reads whole (a '+' aside, which it reads the same).
    for (const SceneVec3& v : o.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            decline("a vertex of object 1 that is not a finite number");
            return;
        }
        if (f_.box_empty) {
            f_.lo[0] = f_.hi[0] = v.x, f_.lo[1] = f_.hi[1] = v.y, f_.lo[2] = f_.hi[2] = v.z;
            f_.box_empty = false;
            continue;
        }
        // As the exact load's box takes them, in file order (a -0 and a 0 keep the first).
        f_.lo[0] = std::min(f_.lo[0], v.x), f_.lo[1] = std::min(f_.lo[1], v.y), f_.lo[2] = std::min(f_.lo[2], v.z);
        f_.hi[0] = std::max(f_.hi[0], v.x), f_.hi[1] = std::max(f_.hi[1], v.y), f_.hi[2] = std::max(f_.hi[2], v.z);
    }
    for (const SceneVec2& t : o.tvertices) {
        if (!std::isfinite(t.u) || !std::isfinite(t.v)) {
            decline("a texture vertex of object 1 that is not a finite number");
            return;
        }
    }
    // Fewer texture vertices declared than listed: the exact reader reads
    // that many (their values matter to nothing here). More: see finish().
    const int nv = f_.vertices;
    const int nt =
        f_.declared_tvertices >= 0 && f_.declared_tvertices < f_.tvertices ? f_.declared_tvertices : f_.tvertices;
    std::vector<int> missing;
    for (const SceneFace& face : o.faces)
        for (const int k : face.v)
            if (k < 0 || k >= nv) {
                ++f_.bad_corners;
                missing.push_back(k);
            }
    std::sort(missing.begin(), missing.end());
    f_.missing_vertices = static_cast<int>(std::unique(missing.begin(), missing.end()) - missing.begin());
    for (const std::array<int, 3>& t : o.tfaces)
        for (const int k : t) f_.bad_tcorners += k < 0 || k >= nt;
}

void ExactWatch::finish(const Scene& scene, bool regular, bool utf16) {
    if (!regular) decline("not a regular file");
    if (utf16) decline("a UTF-16 file, whose names the exact reader reads as Latin-1");
    if (material_floats_ > 0 || material_text_ || count_ || ref_next_)
        decline("the file ends where the exact reader reads a value");
    if (static_cast<size_t>(f_.geomobjects) != scene.objects.size())
        decline("a *GEOMOBJECT token that opens no object");
    // A list is read when its first record's keyword is in object 1: with
    // none read as a token, when its plain lines gave a record.
    const int records[4] = {f_.vertices, f_.faces, f_.tvertices, f_.tfaces};
    for (int k = 0; k < 4; ++k) f_.read[k] = records[k] > 0;
    // The exact reader reads the declared count of records (the whole
    // file's for the texture faces): the list must hold that many.
    if (f_.read[0] && f_.declared_vertices != f_.vertices) decline("the vertex count of object 1 is not its list's");
    if (f_.read[1] && f_.declared_faces != f_.faces) decline("the face count of object 1 is not its list's");
    // Past the end of a list the exact reader's reads fail, and the lists
    // after it are not read: the texture faces alone may run over.
    if (f_.read[2] && (f_.declared_tvertices < 0 || f_.declared_tvertices > f_.tvertices))
        decline("the texture vertex count of object 1 is more than its list holds");
    if (f_.read[2]) f_.tvertices = std::min(f_.tvertices, std::max(f_.declared_tvertices, 0));
    if (!f_.read[0]) f_.vertices = 0;
    if (!f_.read[1]) f_.faces = 0;
    if (!f_.read[2]) f_.tvertices = 0;
    if (!f_.read[3]) f_.tfaces = 0;
    // Texture faces of other objects: past object 1's list the exact reader
    // reads on, fails on the keyword or brace after the list, and adds
    // (0, 0, 0) for each record left.
    if (f_.read[3] && f_.tfaces_in_file != f_.tfaces) {
        if (!tfaces_end_) decline("texture faces past object 1's list that the exact reader reads otherwise");
        const int extra = f_.tfaces_in_file - f_.tfaces;
        if (f_.tvertices == 0) f_.bad_tcorners += 3 * extra;
        f_.tfaces = f_.tfaces_in_file;
    }
    f_.vouched = f_.declined.empty();
}

}  // namespace scene_reader
