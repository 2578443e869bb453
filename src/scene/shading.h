// How a material's glossiness (*MATERIAL_SHINE, 0..1) becomes a highlight:
// one mapping, shared by the converter and the viewer so that both show the
// same shine.
#ifndef SHADING_H
#define SHADING_H

// The GL specular exponent, 0..128: 128 times the glossiness, clamped.
float shine_exponent(float shine);

// glTF's roughness, 0..1: 1 minus the glossiness, clamped.
float shine_roughness(float shine);

#endif
