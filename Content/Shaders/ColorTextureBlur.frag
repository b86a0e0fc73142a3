// Directional blur: NUM_SAMPLES taps each side of the centre along u_blurUVDir, weighted
// by a triangle; with CLAMP_UV the taps stay inside u_uvClamp (min u, min v, max u, max v).
uniform sampler2D u_texture;
uniform vec2 u_blurUVDir;
#ifdef CLAMP_UV
uniform vec4 u_uvClamp;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;

vec4 Tap(vec2 uv)
{
#ifdef CLAMP_UV
    uv = clamp(uv, u_uvClamp.xy, u_uvClamp.zw);
#endif
    return texture2D(u_texture, uv);
}

void main()
{
    float centreWeight = float(NUM_SAMPLES + 1);
    vec4 sum = Tap(v_texCoord) * centreWeight;
    float total = centreWeight;
    for (int i = 1; i <= NUM_SAMPLES; ++i) {
        float weight = float(NUM_SAMPLES + 1 - i);
        vec2 offset = u_blurUVDir * float(i);
        sum += (Tap(v_texCoord + offset) + Tap(v_texCoord - offset)) * weight;
        total += 2.0 * weight;
    }
    gl_FragColor = sum / total * v_color;
}
