app_test(printers_discovery_plan_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiscoveryPlanTest.cpp LIBS printers)
