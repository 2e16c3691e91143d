-- The patched edition: the tour's build step packs this over the shipped file as patch 7.
return {patch = 7, name = {["zh-CN"] = "补丁 7", en = "patch 7"}}
