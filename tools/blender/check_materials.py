"""aseconvert's materials as Blender imports them: for each material of each
.glb, the blend mode and what feeds the Principled BSDF's Alpha, Normal,
Emission and Specular inputs, to hold by hand against what the converter
wrote (docs/aseconvert.md). Not run in CI.

    blender -b --python tools/blender/check_materials.py -- FILE.glb...

Prints a markdown table, one row a material.
"""
import os
import sys

# Blender 3.4's glTF importer still says numpy.bool, which newer numpy (as
# Debian ships it) no longer has.
import numpy

numpy.bool = bool

import bpy  # noqa: E402


def source(socket, depth=0):
    """What feeds an input, followed back through the nodes between it and
    an image: 'image NAME (channel)', a node's type, or '-' when nothing."""
    if not socket.is_linked:
        return "-"
    link = socket.links[0]
    node = link.from_node
    if node.type == "TEX_IMAGE":
        name = node.image.name if node.image else "?"
        return "image %s (%s)" % (name, link.from_socket.name)
    if depth < 4:
        for s in node.inputs:
            if s.is_linked and s.type in ("RGBA", "VECTOR", "VALUE"):
                inner = source(s, depth + 1)
                if inner != "-":
                    extra = ""
                    if node.type == "NORMAL_MAP":
                        extra = ", strength %.3g" % node.inputs["Strength"].default_value
                    return "%s <- %s%s" % (node.type.lower(), inner, extra)
    return node.type.lower()


def principled(material):
    if not material.use_nodes:
        return None
    for node in material.node_tree.nodes:
        if node.type == "BSDF_PRINCIPLED":
            return node
    return None


def number(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def rows_of(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    rows = []
    for material in sorted(bpy.data.materials, key=lambda m: m.name):
        bsdf = principled(material)
        if bsdf is None:
            rows.append([os.path.basename(path), material.name, material.blend_method, "no Principled BSDF", "", "", ""])
            continue
        emission = source(bsdf.inputs["Emission"])
        strength = bsdf.inputs["Emission Strength"].default_value
        if emission == "-":
            colour = bsdf.inputs["Emission"].default_value
            emission = "colour (%s)" % ", ".join(number(c) for c in colour[:3])
        emission += ", strength %s" % number(strength)
        alpha = source(bsdf.inputs["Alpha"])
        if alpha == "-":
            alpha = number(bsdf.inputs["Alpha"].default_value)
        if material.blend_method == "CLIP":
            alpha += ", clip at %s" % number(material.alpha_threshold)
        specular = source(bsdf.inputs["Specular"])
        if specular == "-":
            specular = number(bsdf.inputs["Specular"].default_value)
            # The importer may keep glTF's specular texture aside, on its
            # settings group (for export), not on the shader.
            for node in material.node_tree.nodes:
                if node.type == "GROUP" and "Specular" in node.inputs and node.inputs["Specular"].is_linked:
                    specular += "; group %s <- %s" % (node.node_tree.name if node.node_tree else node.name,
                                                      source(node.inputs["Specular"]))
        specular += ", roughness %s" % number(bsdf.inputs["Roughness"].default_value)
        rows.append([os.path.basename(path), material.name, material.blend_method, alpha,
                     source(bsdf.inputs["Normal"]), emission, specular])
    return rows


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        print("usage: blender -b --python tools/blender/check_materials.py -- FILE.glb...")
        return
    rows = [["file", "material", "blend", "alpha", "normal", "emission", "specular"]]
    for path in argv:
        try:
            rows.extend(rows_of(path))
        except Exception as e:  # one file's failure is a row, not the end of the table
            rows.append([os.path.basename(path), "import failed: %s" % e, "", "", "", "", ""])
    widths = [max(len(r[k]) for r in rows) for k in range(len(rows[0]))]
    lines = []
    for n, r in enumerate(rows):
        lines.append("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
        if n == 0:
            lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    print("\n".join(lines))


main()
