uniform sampler2D u_texture;
uniform sampler2D u_overlay;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;

void main()
{
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
    vec4 overlay = texture2D(u_overlay, v_overlayCoord);
    // The overlay tints what is under it; transparent overlay leaves the picture as it is.
    gl_FragColor = vec4(mix(base.rgb, base.rgb * overlay.rgb, overlay.a), base.a);
}
