// Textured quads: premultiplied colour times the (premultiplied) texture.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;

void main()
{
    mat4 modelView = u_MVMatrix;
    mat3 rotation = transpose(mat3(u_MVMatrix));
    modelView[0].xyz = rotation[0];
    modelView[1].xyz = rotation[1];
    modelView[2].xyz = rotation[2];
    v_color = a_color;
    v_texCoord = a_texCoord;
    gl_Position = u_PMatrix * modelView * a_position;
}
