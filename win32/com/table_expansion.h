#pragma once

// Preprocessor helpers that expand the rows of host/contract_table.h: shared
// by the interface definitions and the C++ adapters.

#define DD_CAT(a, b) DD_CAT_(a, b)
#define DD_CAT_(a, b) a##b

// M applied to each (Direction, Type, Name) argument, joined by commas.
#define DD_MAP_LIST(M, ...) \
    __VA_OPT__(DD_CAT(DD_LIST_, DD_COUNT(__VA_ARGS__))(M, __VA_ARGS__))
#define DD_COUNT(...) DD_COUNT_(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define DD_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define DD_LIST_1(M, a) M a
#define DD_LIST_2(M, a, ...) M a, DD_LIST_1(M, __VA_ARGS__)
#define DD_LIST_3(M, a, ...) M a, DD_LIST_2(M, __VA_ARGS__)
#define DD_LIST_4(M, a, ...) M a, DD_LIST_3(M, __VA_ARGS__)
#define DD_LIST_5(M, a, ...) M a, DD_LIST_4(M, __VA_ARGS__)
#define DD_LIST_6(M, a, ...) M a, DD_LIST_5(M, __VA_ARGS__)
#define DD_LIST_7(M, a, ...) M a, DD_LIST_6(M, __VA_ARGS__)
#define DD_LIST_8(M, a, ...) M a, DD_LIST_7(M, __VA_ARGS__)

// 1 for the Void result, 0 for a result the operation hands back.
#define DD_IS_VOID(Type) DD_CAT(DD_IS_VOID_, Type)
#define DD_IS_VOID_Void 1
#define DD_IS_VOID_Text 0
#define DD_IS_VOID_Int32 0
#define DD_IS_VOID_Int16 0
#define DD_IS_VOID_Byte 0
#define DD_IS_VOID_Bool 0
#define DD_IS_VOID_Double 0
#define DD_IS_VOID_Var 0
#define DD_IS_VOID_Obj(Class) 0
#define DD_IS_VOID_Picture 0
