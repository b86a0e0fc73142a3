
// Lit colour = texture colour x (the table's ambient + light map x the table's light factor).
// WRITE_DEPTH: the texture's alpha only (the batch writes depth where it is 1).
// AO: the ambient and light are darkened by the depth differences around the pixel.
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;
varying vec2 v_lutCoord;
varying vec4 v_screen;
#ifndef WRITE_DEPTH
uniform sampler2D u_overlay;
uniform sampler2D u_lightSettingLut;
#endif
#ifdef AO
uniform sampler2D u_depthTexture;
uniform sampler2D u_randomRotationTexture;
uniform vec2 u_kernelScale;
#endif

void main()
{
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
#ifdef WRITE_DEPTH
    gl_FragColor = base;
#else
    vec4 light = texture2D(u_overlay, v_overlayCoord);
    vec4 lut = texture2D(u_lightSettingLut, v_lutCoord);
    vec3 lit = lut.rgb + light.rgb * lut.a;
#ifdef AO
    vec2 screenUV = v_screen.xy / v_screen.w * 0.5 + 0.5;
    vec2 rotation = texture2D(u_randomRotationTexture, screenUV * 64.0).xy * 2.0 - 1.0;
    float depth = texture2D(u_depthTexture, screenUV).r;
    float occlusion = 0.0;
    vec2 kernel[4];
    kernel[0] = vec2(1.0, 0.0);
    kernel[1] = vec2(-1.0, 0.0);
    kernel[2] = vec2(0.0, 1.0);
    kernel[3] = vec2(0.0, -1.0);
    for (int i = 0; i < 4; ++i) {
        vec2 offset = reflect(kernel[i], rotation) * u_kernelScale;
        occlusion += step(texture2D(u_depthTexture, screenUV + offset).r + 0.001, depth);
    }
    lit *= 1.0 - occlusion * 0.125;
#endif
    gl_FragColor = vec4(base.rgb * lit, base.a);
#endif
}
