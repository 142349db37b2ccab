#pragma once
// The File menu's pattern properties (81) and the Edit menu's add-object
// dialog (61), with the user-font commands the add-object dialog leads to.
class MainWindow;

// File 81: the statistics and credits of the design, without a saved state.
void OpenPatternProperties(MainWindow& window);

// Edit 61: the add-object dialog around a saved design state; its results
// place the picked glyph, or add or remove a user font and open it again.
void OpenAddObjectDialog(MainWindow& window);

// Gives m_Fil 81 and m_Sel 61 their handlers.
void ConnectObjectDialogs(MainWindow& window);
