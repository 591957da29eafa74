# Fails the build when a module has gained start-up code: a static
# constructor shows as a .ctors or .init_array section, and the host must be
# able to load a module that runs no code of its own.
execute_process(COMMAND ${OBJDUMP} -h ${MODULE} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the sections of ${MODULE}")
endif()
if(sections MATCHES "\\.(ctors|dtors|init_array|fini_array|CRT)")
    message(FATAL_ERROR "${MODULE} has start-up code (a static initialiser): "
                        "make every record constant-initialised")
endif()
