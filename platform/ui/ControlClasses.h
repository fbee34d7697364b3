#pragma once

// Registers the button, edit, static and up-down classes.
void RegisterControlClasses();
