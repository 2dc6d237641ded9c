// shadertype=glsl
#line 3 2 // -- svbrdf_glsl_lumf_shadow
// The shadow pass of an SVBRDF material: it writes no colour; texels whose
// opacity is below 0.1 cast no shadow.
uniform sampler2DArray svbrdfTex;
uniform vec2 textureSize;

void main()
{
#ifdef HAS_ALPHA
    readBrdfParams(texCoord.xy);
    if (PARAM_TRANSPARENCY_ALPHA < 0.1)
        discard;
#endif
    FragColor = vec4(0.0);
}
