# The per-process loopback blocks the network tests take their addresses from.
app_test(common_testnet_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestNetTest.cpp)
