// Builds the shared precompiled header (widgets_pch.h); nothing of its own.
