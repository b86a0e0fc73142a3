
// The battle's light overlay. a_color2 carries per-batch bytes (red: light setting row,
// alpha: strength) as values 0 to 255.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec4 a_color2;
uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;
uniform mat4 u_overlayTexGen;
varying vec4 v_color;
varying vec4 v_color2;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;
varying vec4 v_screen;

void main()
{
    mat4 modelView = u_MVMatrix;
    mat3 rotation = transpose(mat3(u_MVMatrix));
    modelView[0].xyz = rotation[0];
    modelView[1].xyz = rotation[1];
    modelView[2].xyz = rotation[2];
    v_color = a_color;
    v_color2 = a_color2 / 255.0;
    v_texCoord = a_texCoord;
    v_overlayCoord = (u_overlayTexGen * a_position).xy;
    gl_Position = u_PMatrix * modelView * a_position;
    v_screen = gl_Position;
}
