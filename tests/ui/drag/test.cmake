# One test runs its game through the player.
add_dependencies(${program} ostrel_programs)
