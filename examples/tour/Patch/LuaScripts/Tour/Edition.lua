-- The patched edition: the tour's build step packs this over the shipped file as patch 7.
return {patch = 7, name = "补丁 7 · patch 7"}
