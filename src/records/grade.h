#pragma once
// A grade of the product grids (GRADE); "0000" is the default grade of products without a grid.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TGrade : public plat::TPersistent {
    MV_CLASS(TGrade, plat::TPersistent)
public:
    std::string Codgrade;
    std::string Descricao;
    std::string Codgrupo;
    std::string Codsubgrupo;
    std::string Descgradecompleta;
    TDateTime Version;
    std::string Cod_grade_java;  // the web edition's id, as decimal digits
    int Idgradeecom = 0;
};

// A subgrade (SUBGRADE): one half of a grade code made of two subgrade codes, by kind of
// division (1 the first two characters, 2 the rest).
class TSubgrade : public plat::TPersistent {
    MV_CLASS(TSubgrade, plat::TPersistent)
public:
    std::string Codsubgrade;
    std::string Descsubgrade;
    int Tipodivisao = 0;
    std::string Descsubgradecompleta;
    int Idsubgradeecom = 0;

    std::string GetDescsubgrade() const { return Descsubgrade; }
};
