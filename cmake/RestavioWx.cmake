# One interface target carrying the toolkit's flags, so that only the GUI
# folders see the toolkit and the library stays free of it.
if(NOT TARGET restavio_wx)
  find_package(wxWidgets REQUIRED COMPONENTS core base xml net qa)
  add_library(restavio_wx INTERFACE)
  target_include_directories(restavio_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(restavio_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(restavio_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(restavio_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()
