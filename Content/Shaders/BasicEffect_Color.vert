// Untextured, premultiplied vertex colours. Positions may carry 2 or 3 components; the
// rest default to z 0 and w 1.
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;
varying vec4 v_color;

void main()
{
    // The model-view arrives with its 3x3 block transposed; turn it back.
    mat4 modelView = u_MVMatrix;
    mat3 rotation = transpose(mat3(u_MVMatrix));
    modelView[0].xyz = rotation[0];
    modelView[1].xyz = rotation[1];
    modelView[2].xyz = rotation[2];
    v_color = a_color;
    gl_Position = u_PMatrix * modelView * a_position;
}
