# It runs the player.
add_dependencies(${program} ostrel_programs)
