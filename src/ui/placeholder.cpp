// Shared Qt pieces (theme, named image windows, posting helpers) arrive with their own files.
namespace ui {}
