// Public face of libcobranca.so: the export table as a host sees it.
// A host loads the library with dlopen and looks each name up with dlsym.
#pragma once

#include <array>
#include <string_view>

#define COBRANCA_EXPORTA extern "C" __attribute__((visibility("default")))

namespace cobranca {

// DBSyncXE(ignored, ignored, connection text in Windows-1252, NAME=VALUE per line)
using FnDBSyncXE = void (*)(void*, void*, const char*);
// SetEmpresa(company code)
using FnSetEmpresa = void (*)(double);
// LibExit()
using FnLibExit = void (*)();
// Ex_F_ArquivoRetorno(ignored, modal)
using FnExFArquivoRetorno = void (*)(void*, bool);

inline constexpr std::string_view kPrefixoGerador = "ex_gera_remessa_cobranca_";
inline constexpr std::string_view kPrefixoImportador = "ex_importa_retorno_cobranca_";

inline constexpr std::array<std::string_view, 4> kExportacoesQuadro = {
    "DBSyncXE", "SetEmpresa", "LibExit", "Ex_F_ArquivoRetorno"};

// Layout names of the remittance generators (case-sensitive).
inline constexpr std::array<std::string_view, 73> kLayoutsRemessa = {
    "abc_brasil", "abc_brasilv2", "athena", "banconordeste", "banespa", "banestes", "bic",
    "bocombbm", "bradesco", "bradesco_factoring", "bradesco_sacador",
    "bradesco_sacador_registro7", "brasil", "brasil_cbr641_7pos", "caixa", "caixav2",
    "citibank", "cnab240", "correspondente_autbank", "creditpartners", "cruzeirodosul",
    "daycoval", "daycoval_102018", "daycovalv1", "daycovalv2", "factoring_na", "fibra",
    "fibra_v3", "fibra_v4", "fibra_v5", "fidcs_exodus", "finaxis", "hsbc", "industrial_brasil",
    "industrial_brasilv2", "industrial_brasilv3", "indusval", "intercap", "itau", "itau_jan00",
    "kobold", "paulista", "pine", "prosper", "qi_quata", "real", "rendimento", "rendimento_v2",
    "rural", "safra", "safrav1", "safrav2", "safrav3", "santander", "santanderV2_0", "sicoob",
    "sicredi", "sicrediv1", "sifra_bradesco", "sifra_opiniao", "sofisa", "sofisav2",
    "sofisav2_sacador", "sofisav3_sacador", "sulinvest", "trend_bank", "ubspactual", "unibanco",
    "uy3", "vale_cred", "voiter", "votorantim", "zfac"};

// Layout names of the return importers; ex_importa_retorno_RedFactoring stands apart.
inline constexpr std::array<std::string_view, 51> kLayoutsRetorno = {
    "abc_brasil", "athena", "banconordeste", "banespa", "banestes", "bic", "bocombbm",
    "bradesco", "brasil", "caixa", "caixav2", "citibank", "cnab240", "correspondente_autbank",
    "creditpartners", "cruzeirodosul", "daycoval", "daycoval_102018", "factoring_na", "fibra",
    "fibrav3", "fibrav4", "fidcs_exodus", "finaxis", "hsbc", "industrial_brasil", "indusval",
    "itau_jan00", "kobold", "paulista", "pine", "prosper", "qi_quata", "rendimento", "rural",
    "safra", "safrav1", "santander", "sicoob", "sicredi", "sifra_opiniao", "sofisa", "sofisa_v2",
    "sulinvest", "trend_bank", "ubspactual", "unibanco", "uy3", "vale_cred", "voiter",
    "votorantim"};

inline constexpr std::string_view kImportadorRedFactoring = "ex_importa_retorno_RedFactoring";

}  // namespace cobranca
