# Every Windows program is built hardened: stack protector and fortified C library calls
# (mingw-w64's libssp, linked statically by -static, so no DLL joins the imports), address
# space randomisation with high-entropy addresses, no execution from data pages, and
# terminal-server aware (no per-session compatibility shims). tests/hardening checks the result.
add_compile_options(-fstack-protector-strong)
add_compile_definitions(_FORTIFY_SOURCE=2)
add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va
                 -Wl,--nxcompat -Wl,--tsaware)
