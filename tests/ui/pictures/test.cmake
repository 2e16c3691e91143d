# The tests of bundle mode build their bundles as a game does.
target_link_libraries(${program} PRIVATE ostrel_pack)
