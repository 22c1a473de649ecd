// The project-folder reader of the packer.
