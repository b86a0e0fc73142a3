
// Lit colour = texture colour x (the table's ambient + light map x the table's light factor).
// WRITE_DEPTH: the depth in the colour channels (the depth map is cleared to white, far) and the
// texture's alpha, which the depth pre-pass tests against 1.
// AO: the lit colour darkened by up to half the share of depth-map taps around the pixel that lie
// nearer than the pixel itself.
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;
varying vec2 v_lutCoord;
varying vec4 v_screen;
varying float v_depth;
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
    gl_FragColor = vec4(v_depth, v_depth, v_depth, base.a);
#else
    vec4 light = texture2D(u_overlay, v_overlayCoord);
    vec4 lut = texture2D(u_lightSettingLut, v_lutCoord);
    vec3 lit = lut.rgb + light.rgb * lut.a;
#ifdef AO
    // The rotation texels hold (cos, sin) of an angle; tiled over the screen every 64 pixels.
    vec2 cs = texture2D(u_randomRotationTexture, gl_FragCoord.xy / 64.0).xy * 2.0 - 1.0;
    mat2 rotation = mat2(cs.x, cs.y, -cs.y, cs.x);
    // Eight directions at radii of 2 to 8 depth-map texels.
    vec2 kernel[8];
    kernel[0] = vec2(2.0, 0.0);
    kernel[1] = vec2(2.8, 2.8);
    kernel[2] = vec2(0.0, 6.0);
    kernel[3] = vec2(-5.7, 5.7);
    kernel[4] = vec2(-4.0, 0.0);
    kernel[5] = vec2(-2.1, -2.1);
    kernel[6] = vec2(0.0, -8.0);
    kernel[7] = vec2(4.2, -4.2);
    // One and a half steps of the 8-bit map, so a surface does not shade itself.
    float own = v_depth - 1.5 / 255.0;
    float nearer = 0.0;
    for (int i = 0; i < 8; ++i) {
        vec2 offset = (rotation * kernel[i]) * u_kernelScale;
        nearer += step(texture2D(u_depthTexture, v_overlayCoord + offset).r, own);
    }
    lit *= 1.0 - 0.5 * (nearer / 8.0);
#endif
    gl_FragColor = vec4(base.rgb * lit, base.a);
#endif
}
