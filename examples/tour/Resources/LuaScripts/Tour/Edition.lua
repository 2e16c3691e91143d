-- The build that the app was shipped with. The patch that the tour downloads replaces this file.
return {patch = 0, name = "出厂版本 · shipped build"}
