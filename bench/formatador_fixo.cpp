// The yardstick for the remittance command: the least a program can do with the same titles
// file, reading each CSV record (quotes and all) and writing a 400-position line of some of its
// fields. No layout, no checks; only reading and writing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One record's fields; false at the end of the file.
bool registro(std::FILE* f, std::vector<std::string>& campos) {
    campos.assign(1, std::string());
    bool aspas = false;
    bool algo = false;
    int c;
    while ((c = std::getc(f)) != EOF) {
        if (aspas) {
            if (c == '"') {
                const int d = std::getc(f);
                if (d == '"') {
                    campos.back() += '"';
                    continue;
                }
                aspas = false;
                if (d == EOF) break;
                c = d;
            } else {
                campos.back() += char(c);
                continue;
            }
        }
        if (c == '\r') continue;
        if (c == '\n') {
            if (algo) return true;
            continue;
        }
        algo = true;
        if (c == ',')
            campos.emplace_back();
        else if (c == '"')
            aspas = true;
        else
            campos.back() += char(c);
    }
    return algo;
}

void poe(std::string& linha, std::size_t de, std::size_t largura, const std::string& valor) {
    const std::size_t n = valor.size() < largura ? valor.size() : largura;
    std::memcpy(&linha[de], valor.data(), n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s TITULOS.csv SAIDA\n", argv[0]);
        return 2;
    }
    std::FILE* entrada = std::fopen(argv[1], "rb");
    std::FILE* saida = std::fopen(argv[2], "wb");
    if (!entrada || !saida) {
        std::perror("formatador_fixo");
        return 1;
    }
    std::vector<std::string> campos;
    std::vector<std::string> cabecalho;
    if (!registro(entrada, cabecalho)) return 1;
    long n = 0;
    std::string linha;
    while (registro(entrada, campos)) {
        linha.assign(400, ' ');
        linha[0] = '1';
        // Some fields at fixed places, whatever they are: the cost of placing them.
        std::size_t de = 1;
        for (std::size_t i = 0; i < campos.size() && de + 20 <= 394; ++i, de += 20)
            poe(linha, de, 20, campos[i]);
        char seq[8];
        std::snprintf(seq, sizeof seq, "%06ld", ++n % 1000000);
        poe(linha, 394, 6, seq);
        linha += "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), saida);
    }
    std::fclose(entrada);
    return std::fclose(saida) == 0 ? 0 : 1;
}
