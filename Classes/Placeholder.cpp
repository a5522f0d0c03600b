// The game library starts here; its classes arrive with the game's own code.
namespace bq { int gameLibraryVersion() { return 1; } }
