-- Numbers of the DAV family per branch: DAVs, quotes and billed DAVs draw "yyyy" + nine digits
-- from GEN_DAV + branch; pre-sales and orders ten digits from GEN_PREVENDA + branch.
CREATE GENERATOR GEN_DAV001;
CREATE GENERATOR GEN_PREVENDA001;
