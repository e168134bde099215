# The demo's meshes: what each one is, made from what. Sizes in scene units,
# +y up. Seeds are fixed, so the same shapes come out of every build.

set(font ${TOLVEX_TITLE_FONT})

# Backdrops: spheres around the camera, drawn in the background pass.
foreach(sky sky_load sky_dusk sky_violet sky_ink)
    content_mesh(${sky} PRIMITIVE sphere --radius 400 --segments 24 --rings 12 KELC --material ${sky}.mat)
endforeach()

# The loading scene: the progress bar, its track and the mask left of it.
content_mesh(bar PRIMITIVE cube --size 1 KELC --material bar.mat --face-normals)
content_mesh(rail PRIMITIVE cube --size 1 KELC --material rail.mat --face-normals)
content_mesh(mask_load PRIMITIVE cube --size 1 KELC --material mask_load.mat --face-normals)

# Titles (DejaVu Sans Bold), lying in the x-z plane for the overlays' cameras.
content_mesh(title_tolvex GENERATE text --font ${font} --text "TOLVEX" --pixels 96 --cell 0.2
    KELC --material title.mat --face-normals)
content_mesh(text_loading GENERATE text --font ${font} --text "loading" --pixels 32 --cell 0.5
    KELC --material rail.mat --face-normals)
content_mesh(text_subtitle GENERATE text --font ${font} --text "a real-time demo" --pixels 48 --cell 0.12
    KELC --material title.mat --face-normals)
content_mesh(title_knots GENERATE text --font ${font} --text "knots" --pixels 64 --cell 0.15
    KELC --material title.mat --face-normals)
content_mesh(title_hall GENERATE text --font ${font} --text "the hall" --pixels 64 --cell 0.15
    KELC --material title.mat --face-normals)
content_mesh(title_glass GENERATE text --font ${font} --text "glass" --pixels 64 --cell 0.15
    KELC --material title.mat --face-normals)
content_mesh(title_end GENERATE text --font ${font} --text "thank you for watching" --pixels 64 --cell 0.1
    KELC --material title.mat --face-normals)
content_mesh(text_credits GENERATE text --font ${font}
    --text "engine, tools, content and music made for tolvex" --pixels 40 --cell 0.065
    KELC --material title.mat --face-normals)
content_mesh(text_font GENERATE text --font ${font} --text "set in DejaVu Sans" --pixels 40 --cell 0.065
    KELC --material title_accent.mat --face-normals)
content_mesh(accent PRIMITIVE cube --size 1 KELC --material title_accent.mat --face-normals)

# The valley: hills from fractal noise, a floating knot.
content_mesh(terrain GENERATE terrain --size 260 --cells 72 --height 34 --seed 1207
    KELC --material terrain.mat --face-normals --vertex-normals)
content_mesh(knot_small GENERATE knot --p 2 --q 3 --radius 4 --tube 0.9 --segments 160 --sides 12
    KELC --material gold.mat --face-normals --vertex-normals)

# The knot scene: a large (3, 5) knot and the bulbs of its lights.
content_mesh(knot_big GENERATE knot --p 3 --q 5 --radius 10 --tube 1.5 --segments 360 --sides 14
    KELC --material chrome.mat --face-normals --vertex-normals)
content_mesh(bulb PRIMITIVE sphere --radius 0.6 --segments 12 --rings 6 KELC --material bulb.mat)

# The hall: a room, faceted columns, a banner.
content_mesh(hall GENERATE room --width 40 --depth 120 --height 22 --cells 16
    KELC --material hall.mat --face-normals --vertex-normals)
content_mesh(column GENERATE lathe --segments 8
    --profile "0,0 2.4,0 2.4,1 1.6,1.6 1.3,2.4 1.2,17 1.7,18.6 2.4,19.4 2.4,20 0,20"
    KELC --material stone.mat --face-normals)
content_mesh(banner PRIMITIVE plane --size 1 --segments 6 KELC --material banner.mat)

# The glass scene: a vase and a goblet turned on a lathe, on a plinth.
content_mesh(vase GENERATE lathe --segments 40
    --profile "0,0 1.6,0 2.4,0.8 3.2,2.6 3.3,4.4 2.6,6.4 1.4,7.6 1.2,8.6 1.7,9.4 1.8,9.6 0,9.6"
    KELC --material glass.mat --face-normals --vertex-normals)
content_mesh(goblet GENERATE lathe --segments 36
    --profile "0,0 2,0 2,0.3 0.5,0.8 0.35,4 1.2,4.6 2.2,5.8 2.6,7.6 0,7.2"
    KELC --material amber_glass.mat --face-normals --vertex-normals)
content_mesh(plinth GENERATE lathe --segments 8 --profile "0,0 9,0 9,1.2 8,1.6 0,1.6"
    KELC --material plinth.mat --face-normals)
