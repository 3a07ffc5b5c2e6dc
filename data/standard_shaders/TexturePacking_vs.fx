// The vertex stage of texture packing: one quad over the canvas.
attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vBinormal;
attribute vec3 in_vTangent;
attribute vec4 in_vTexCoords;

varying vec2 v_vTexCoord;

void main()
{
    v_vTexCoord = in_vTexCoords.xy;
    gl_Position = vec4(in_vPosition.xy, 0.0, 1.0);
}
