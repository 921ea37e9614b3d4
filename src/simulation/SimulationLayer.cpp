// Placeholder so that the layer library has a source until the run lands.
