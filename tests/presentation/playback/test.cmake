add_dependencies(${program} ostrel_programs)
