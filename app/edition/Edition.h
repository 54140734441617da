// The program's edition: each program links one edition source that defines this.
#pragma once

// Makes the edition's block the build's block; called first by the program entry.
void selectBuildEdition();
