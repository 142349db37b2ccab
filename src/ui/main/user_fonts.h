#pragma once
// The user's own object fonts: TrueType files of dingbats that the user adds
// from the add-object dialog and removes again. They are copies kept in the
// user's fonts folder, listed in its "content.txt" with one line
// "O,face,file,ranges" each.
#include <string>

class MainWindow;

enum class AddFontOutcome {
    Added,          // copied and listed; AddObjFont names the new face
    AlreadyListed,  // the same line is in the list: nothing changed
    NoNewFace,      // the file shows no face that is not installed already
    NameTaken,      // a file of that name in the fonts folder belongs to another face
    NotWritten,     // the copy or the list could not be written
};

enum class RemoveFontOutcome {
    Removed,        // line, file and registration gone; AddObjFont empty
    UsedInDesign,   // an added object of the design uses it
    UsedInProject,  // a project in the project folder uses it
    Refused,        // no such user font, or a name the list cannot hold
};

// Adds the font file chosen (a full path) to the user's object fonts. The
// face is the one that registering the file adds to the system's list; the
// file is registered only while that is found out and its ranges are read.
AddFontOutcome AddUserFontFile(const std::string& chosen);

// Removes the user font whose face is exactly face, unless the design or a
// project of the project folder uses it. Afterwards the face is neither
// listed nor found by name.
RemoveFontOutcome RemoveUserFontNamed(const std::string& face);

// The add-object dialog's two font buttons: ask for a file (or check the
// font shown) and tell the user why nothing changed. The caller reopens the
// dialog afterwards.
void AddUserFont(MainWindow& window);
void RemoveUserFont(MainWindow& window);
