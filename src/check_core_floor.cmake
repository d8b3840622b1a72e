# Fails when a source of the widget-free core includes a header of Qt Widgets, Gui or
# PrintSupport. Called by the build with SOURCES_FILE (one source a line) and STAMP (written
# on success).
file(STRINGS "${SOURCES_FILE}" sources)
set(bad)
foreach(src ${sources})
  file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    if(line MATCHES "<(QtWidgets|QtGui|QtPrintSupport)/"
       OR line MATCHES "<Q(Widget|Dialog|MainWindow|Label|LineEdit|MessageBox|Application|PushButton|ToolButton|ComboBox|TableView|Abstract(Button|ItemView|ScrollArea)|Layout|[HV]BoxLayout|GridLayout|Frame|Menu|Action|Printer|Painter|Image|Pixmap|Font|Color|Palette|Icon|Clipboard|GuiApplication|KeyEvent|Screen|Window)>")
      list(APPEND bad "${src}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "The widget-free core includes window headers:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
