
// The battle's light overlay. a_color2 carries bytes 0 to 255: red the tile-map slot whose
// offset moves the vertex (0: none), alpha the row of the light-setting table.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec4 a_color2;
uniform mat4 u_PMatrix;
uniform mat4 u_MVMatrix;
uniform mat4 u_overlayTexGen;
uniform vec4 u_offsets[4];
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_overlayCoord;
varying vec2 v_lutCoord;
varying vec4 v_screen;
// Depth behind the world plane over the 300 units the maps cover: 0 on the plane, 1 far.
varying float v_depth;

void main()
{
    mat4 modelView = u_MVMatrix;
    mat3 rotation = transpose(mat3(u_MVMatrix));
    modelView[0].xyz = rotation[0];
    modelView[1].xyz = rotation[1];
    modelView[2].xyz = rotation[2];
    vec4 position = a_position + u_offsets[int(a_color2.r + 0.5)];
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_overlayCoord = (u_overlayTexGen * position).xy;
    // Columns: depth behind the world plane up to 300 units; rows: 64 environments.
    v_depth = clamp(position.z / 300.0, 0.0, 1.0);
    v_lutCoord = vec2((v_depth * 255.0 + 0.5) / 256.0, (a_color2.a + 0.5) / 64.0);
    gl_Position = u_PMatrix * modelView * position;
    v_screen = gl_Position;
}
