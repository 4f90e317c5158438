# SPDX-License-Identifier: MIT
# The binary entries of an apt .sources file (deb822) as one-line deb-src entries:
#   deb-src [signed-by=KEYRING] URI SUITE COMPONENTS
# Stanzas that are disabled or carry no "deb" type give nothing; an inline key is left out
# (apt then checks the signatures against its own keyrings).
function flush(    n, m, i, j, uri, suite) {
  if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "" && suites != "") {
    n = split(uris, uri, /[ \t]+/)
    m = split(suites, suite, /[ \t]+/)
    for (i = 1; i <= n; i++)
      for (j = 1; j <= m; j++)
        print "deb-src" (signedby != "" ? " [signed-by=" signedby "]" : "") " " uri[i] " " suite[j] " " components
  }
  types = uris = suites = components = signedby = enabled = ""
}
/^[ \t]*#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ { next }   # the lines of an inline key
{
  field = tolower($1); sub(/:$/, "", field)
  value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
  if (field == "types") types = value
  else if (field == "uris") uris = value
  else if (field == "suites") suites = value
  else if (field == "components") components = value
  else if (field == "enabled") enabled = tolower(value)
  else if (field == "signed-by" && value ~ /^\//) signedby = value
}
END { flush() }
