
// WRITE_DEPTH: only the texture's alpha matters (the batch writes depth where it is 1).
// AO: darkens by the depth differences around the pixel, sampled through u_offsets turned
// by u_randomRotationTexture and scaled by u_kernelScale.
uniform sampler2D u_texture;
uniform vec4 u_offsets[4];
varying vec4 v_color;
varying vec4 v_color2;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;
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
    vec4 base = texture2D(u_texture, v_texCoord + u_offsets[0].xy) * v_color;
#ifdef WRITE_DEPTH
    gl_FragColor = vec4(base.a);
#else
    vec4 light = texture2D(u_lightSettingLut, vec2(base.a, v_color2.r));
    vec4 overlay = texture2D(u_overlay, v_overlayCoord);
    float strength = v_color2.a;
#ifdef AO
    vec2 screenUV = v_screen.xy / v_screen.w * 0.5 + 0.5;
    vec2 rotation = texture2D(u_randomRotationTexture, screenUV * 64.0).xy * 2.0 - 1.0;
    float depth = texture2D(u_depthTexture, screenUV).r;
    float occlusion = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = reflect(u_offsets[i].zw, rotation) * u_kernelScale;
        occlusion += step(texture2D(u_depthTexture, screenUV + offset).r, depth);
    }
    strength *= 1.0 - occlusion * 0.25;
#endif
    gl_FragColor = vec4(light.rgb * overlay.rgb, 1.0) * strength * base.a;
#endif
}
