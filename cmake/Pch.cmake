# Precompiled Qt headers. Most of the compile time of a source here goes to the Qt
# headers it includes: each target of several sources compiles them once, into its
# own precompiled header, and each of its sources starts from that. The headers are
# those of the Qt modules the target compiles against (the widgets' only where the
# target reaches Qt5::Widgets). Targets of one or two sources (most tests) gain
# nothing from a header compiled for them alone and are left as they are.

set(TAMSO_PCH_MIN_SOURCES 3)

set(TAMSO_PCH_CORE
  <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QVector> <QHash> <QMap>
  <QSet> <QPointer> <QSharedPointer> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
  <QDebug> <QLoggingCategory> <QTimer> <QDateTime> <QDir> <QFile> <QFileInfo> <QMutex> <QUrl>
  <atomic> <functional> <map> <memory> <mutex> <string> <vector>)
set(TAMSO_PCH_WIDGETS
  <QWidget> <QApplication> <QDialog> <QLabel> <QPushButton> <QBoxLayout> <QPainter> <QPixmap>
  <QIcon> <QMouseEvent>)
set(TAMSO_PCH_NETWORK <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>)

# Every link item a target compiles against: its own and, through the project's
# targets it links, what they hand on (imported Qt targets included).
function(_tamso_compile_link_items target out)
  _tamso_include_closure(${target} closure)
  set(items)
  foreach(t ${target} ${closure})
    get_target_property(type ${t} TYPE)
    if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND items ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND items ${iface})
    endif()
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

function(tamso_precompile_qt_headers)
  _tamso_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # The test programs share one header of their own (tamso_test_pch).
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reused)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS TAMSO_PCH_MIN_SOURCES)
      continue()
    endif()
    _tamso_compile_link_items(${target} items)
    if(NOT "Qt5::Core" IN_LIST items AND NOT "Qt5::Widgets" IN_LIST items AND NOT "Qt5::Gui" IN_LIST items)
      continue()
    endif()
    set(headers ${TAMSO_PCH_CORE})
    if("Qt5::Widgets" IN_LIST items)
      list(APPEND headers ${TAMSO_PCH_WIDGETS})
    endif()
    if("Qt5::Network" IN_LIST items)
      list(APPEND headers ${TAMSO_PCH_NETWORK})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()
