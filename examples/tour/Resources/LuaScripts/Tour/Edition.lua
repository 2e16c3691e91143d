-- The build that the app was shipped with. The patch that the tour downloads replaces this file.
return {patch = 0, name = {["zh-CN"] = "出厂版本", en = "the shipped build"}}
