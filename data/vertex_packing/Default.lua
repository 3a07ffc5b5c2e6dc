-- The body of process_vertex: one call per exported vertex.
set_attribute(1, 1, in_anchor[1] + in_offset[1])
set_attribute(1, 2, in_anchor[2] + in_offset[2])
set_attribute(1, 3, in_anchor[3] + in_offset[3])

set_attribute(2, 1, in_texcoord[1])
set_attribute(2, 2, in_texcoord[2])

-- Directions are spread from [-1, 1] over the byte's range.
set_attribute(3, 1, in_normal[1] * 0.5 + 0.5)
set_attribute(3, 2, in_normal[2] * 0.5 + 0.5)
set_attribute(3, 3, in_normal[3] * 0.5 + 0.5)
if in_two_sided then
    set_attribute(3, 4, 1.0)
else
    set_attribute(3, 4, 0.0)
end
set_attribute(4, 1, in_tangent[1] * 0.5 + 0.5)
set_attribute(4, 2, in_tangent[2] * 0.5 + 0.5)
set_attribute(4, 3, in_tangent[3] * 0.5 + 0.5)
set_attribute(4, 4, in_ambient_occlusion)

set_attribute(5, 1, in_vertex_color[1])
set_attribute(5, 2, in_vertex_color[2])
set_attribute(5, 3, in_vertex_color[3])
set_attribute(5, 4, in_vertex_alpha)

set_attribute(6, 1, in_lightmap_texcoord[1])
set_attribute(6, 2, in_lightmap_texcoord[2])

set_attribute(7, 1, in_wind_branch1_origin[1])
set_attribute(7, 2, in_wind_branch1_origin[2])
set_attribute(7, 3, in_wind_branch1_origin[3])
set_attribute(7, 4, in_wind_branch1_weight)
set_attribute(8, 1, in_wind_branch2_origin[1])
set_attribute(8, 2, in_wind_branch2_origin[2])
set_attribute(8, 3, in_wind_branch2_origin[3])
set_attribute(8, 4, in_wind_branch2_weight)
set_attribute(9, 1, in_anchor[1])
set_attribute(9, 2, in_anchor[2])
set_attribute(9, 3, in_anchor[3])
set_attribute(9, 4, in_wind_ripple)
set_attribute(10, 1, in_lod_offset[1])
set_attribute(10, 2, in_lod_offset[2])
set_attribute(10, 3, in_lod_offset[3])

-- One draw batch per render group within each material.
set_batch_type(in_geometry_type)
