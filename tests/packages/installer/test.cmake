target_link_libraries(${program} PRIVATE ostrel_pack)
