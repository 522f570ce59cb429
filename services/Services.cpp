// Shared pieces of the local service stand-ins.
