# What the x11 row's "build:" line names, looked for once.
find_package(X11 COMPONENTS Xtst Xrandr Xi X11_xcb xcb)
