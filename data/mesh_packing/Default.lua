-- The body of process_vertex: the exported vertex streams as the tree has them.
set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3], 1.0)
set_normal(in_normal[1], in_normal[2], in_normal[3])
set_tangent(in_tangent[1], in_tangent[2], in_tangent[3])
set_binormal(in_binormal[1], in_binormal[2], in_binormal[3])
set_color("color", in_vertex_color[1], in_vertex_color[2], in_vertex_color[3], in_vertex_alpha)
set_uv("uv0", in_texcoord[1], in_texcoord[2])
