// The screen passes of an outline's image: one quad over the viewport, given in clip space.
void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
