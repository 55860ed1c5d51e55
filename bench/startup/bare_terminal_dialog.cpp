// The terminal yardstick: a bare ncurses program drawing a box with a line
// of text and three buttons, as a message box of a dialog tool does, until
// a key is typed.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    WINDOW* box = newwin(7, 40, 2, 10);
    ::box(box, 0, 0);
    mvwaddstr(box, 0, 2, " Timbrola ");
    mvwaddstr(box, 2, 2, "Press a button to play its sound.");
    mvwaddstr(box, 4, 2, "[ Trumpet ] [  Oboe  ] [ Clarinet ]");
    refresh();
    wrefresh(box);
    wgetch(box);
    delwin(box);
    endwin();
    return 0;
}
